; PORTLOG - logs bytes read from a port. Written for Digital Research's assembler,
; which ignores a "$" inside a name and leaves free the names Z80 assemblers take
; for instructions and directives; two labels may share a line.
IN	EQU	10H		; the data port
OUT	EQU	11H		; the echo port
DEFB	EQU	64		; bytes in the log
NOP	EQU	0		; the byte that ends a record
	ORG	100H
START:BEGIN:	LXI	SP,STACK
	LXI	H,LOG
	SHLD	next$put
	MVI	B,DEFB
DAA:	IN	IN
	OUT	OUT
	CPI	NOP
	JZ	DONE
	CALL	store$byte
	DCR	B
	JNZ	DAA
DONE:	MVI	A,NOP+1
	CALL	STOREBYTE
	JMP	BEGIN
store$byte:	LHLD	NEXTPUT
	MOV	M,A
	INX	H
	SHLD	nextput
	RET
; Fields of a record, named by pasting; the log needs none yet.
FIELD	MACRO	DN,N
AL&DN	SET	N
X&DN	EQU	$
	ENDM
next$put:	DW	0
LOG:	DS	DEFB
	DS	32
STACK:	DW	DAA,IN+OUT
	END
