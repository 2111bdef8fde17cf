; HELLO - greets the user on the CP/M console and returns to the CCP.
;
BDOS	EQU	0005H		; CP/M entry point
PRINT	EQU	9		; BDOS function: print string up to "$"
CONOUT	EQU	2		; BDOS function: console output

	ORG	0100H

START:	LXI	D,GREET		; DE -> message
	MVI	C,PRINT
	CALL	BDOS
	MVI	B,3		; three stars follow
STARS:	PUSH	B
	MVI	E,'*'
	MVI	C,CONOUT
	CALL	BDOS
	POP	B
	DCR	B
	JNZ	STARS
	RET			; back to the CCP

GREET:	DB	'Hello from the 8080!',13,10,'$'
	END	START
