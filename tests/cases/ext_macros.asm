; Macros pass through; their bodies are translated; calls of the file's own
; macros pass through; an opcode built from parameters is flagged.
SAVE	MACRO	REG
	PUSH	REG
	ENDM
CLEAR	MACRO
	LOCAL	AGAIN
	XRA	A
AGAIN:	MOV	M,A
	INX	H
	DCR	C
	JNZ	AGAIN
	EXITM
	ENDM
JUMP	MACRO	COND,TO
	J&COND	TO
	ENDM
	REPT	2
	NOP
	ENDM
	IRP	N,<1,2>
	DB	N
	ENDM
	IRPC	C,AB
	DB	'&C'
	MVI	A,C		; C is the parameter here, not the register
	ENDM
	SAVE	B
HERE:	CLEAR
	JUMP	Z,HERE
	MVI	A,0
	END
