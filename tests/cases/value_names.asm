; Without extended syntax, a line that Z80 assemblers would read otherwise than
; 8080 assemblers is kept as written and reported, never translated wrongly:
; register and instruction names in values, reserved Z80 words as symbols, and
; "!" between statements.
	MVI	A,B		; 8080 assemblers load 0
	CPI	M
	MVI	H,RET		; the opcode of RET, 0C9H
	LXI	H,B*8+RET
	IN	C
	JMP	PO		; jp PO is a conditional jump without address
	SHLD	I
	MOV	L,A! MVI H,0
	DB	CALL,1
	DW	INC
	jmp	po		; the same in any letter case
	mov	l,a ! mvi h,0
	db	call,1
; None of these: registers where registers belong, quoted text, comments.
	MOV	A,B
	PUSH	B
	DAD	SP
	LXI	SP,STACK
	MVI	A,'B'		; B and RET here are words of a comment
	CPI	'!'
	DB	'RET',0	; ! MVI A,1
	LXI	H,B?LEN	; a name with ? in it
	JMP	LOOP
LOOP:	RET
