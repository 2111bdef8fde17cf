	.8080
; RING - a byte ring buffer for an interrupt-driven serial port.
; Written for MACRO-80: macros, conditionals, SET, and labels declared public
; with "::".
SIZE	EQU	16		; bytes in the ring; a power of two
MASK	EQU	SIZE-1
DEBUG	SET	0
PORTS	SET	2
STATUS	EQU	10H
DATAP	EQU	11H
RXRDY	EQU	2

; Save and restore the registers an interrupt routine uses.
SAVEALL	MACRO
	PUSH	PSW
	PUSH	B
	PUSH	D
	PUSH	H
	ENDM
RESTALL	MACRO
	POP	H
	POP	D
	POP	B
	POP	PSW
	ENDM
; Advance an index held in memory by one, modulo the ring size.
BUMP	MACRO	INDEX
	LDA	INDEX
	INR	A
	ANI	MASK
	STA	INDEX
	ENDM

	ORG	100H
INIT::	LXI	SP,STACK
	XRA	A
	STA	HEAD
	STA	TAIL
	EI
	IF	DEBUG
	MVI	A,'D'
	OUT	DATAP
	ELSE
	NOP
	ENDIF
	JMP	MAIN

; The interrupt routine: takes one byte from the port into the ring.
RXINT::	SAVEALL
	IN	STATUS
	ANI	RXRDY
	JZ	RXDONE
	IN	DATAP
	MOV	B,A
	LDA	HEAD
	MOV	E,A
	MVI	D,0
	LXI	H,RING
	DAD	D
	MOV	M,B
	BUMP	HEAD
RXDONE:	RESTALL
	EI
	RET

; Takes the next byte out of the ring into A; Z set when it was empty.
GETC::	LDA	TAIL
	MOV	B,A
	LDA	HEAD
	CMP	B
	RZ
	MOV	E,B
	MVI	D,0
	LXI	H,RING
	DAD	D
	MOV	A,M
	PUSH	PSW
	BUMP	TAIL
	POP	PSW
	ORA	A
	RET

MAIN:	CALL	GETC
	JZ	MAIN
	REPT	2
	OUT	DATAP
	ENDM
	JMP	MAIN

HEAD:	DB	0
TAIL:	DB	0
RING:	DS	SIZE
	DS	32
STACK:
	END
