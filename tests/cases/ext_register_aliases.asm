; Names that stand for registers, as Digital Research's and Intel's assemblers
; take them: where a register belongs, the register of the value.
UR	EQU	B
lr:	equ	c
PR	SET	H
R7	EQU	7
X = 2+1
	arech  equ b! arecl  equ c	;arecord = BC
	MOV	A,UR		; single registers
	mov	lr,a
	MVI	PR,10H
	INR	X ! DCR R7
	ADD	lr ! SUB UR ! CMP x
	mov	a,arecl! sub lr! mov arecl,a
	LXI	UR,1234H	; register pairs
	PUSH	PR ! POP X-1
	DAD	PR ! INX UR ! DCX PR
	LDAX	UR ! STAX X-1
PR	SET	6		; followed in line order: now M, SP, PSW
	MOV	A,PR
	LXI	PR,0
	PUSH	PR
	MOV	A,B+1		; an expression, and a number
	MOV	A,7
	MVI	A,UR		; where a value belongs, the name stays
	DB	UR,R7
SAVE	MACRO	REG		; a parameter is left to the call
	MOV	A,REG
	ENDM
	SAVE	UR
; Not translated: a value not settled before the use, or no register there.
	MOV	A,LATER
LATER	EQU	2
	MOV	A,$
	MOV	A,9
	LDAX	PR
ADD-UR		; an operand glued to its mnemonic is no operand
	END
