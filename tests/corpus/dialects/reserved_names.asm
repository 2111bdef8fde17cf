; COUNTER - counts pulses on an input port. Its names were chosen for the
; 8080, where INC, DEC, EX, JR, IX, R and Z are free; Z80 assemblers reserve them.
INC	EQU	0DBH		; input port of the pulse counter
DEC	EQU	0DCH		; output port of the display
R	EQU	8		; samples per reading
Z	EQU	0		; the zero level
	ORG	100H
EX	LXI	SP,IX+40H
	MVI	B,R
JR:	IN	INC
	CPI	Z
	JZ	JR
	LHLD	IX
	INX	H
	SHLD	IX
	DCR	B
	JNZ	JR
	LDA	IX		; the low byte goes to the display
	OUT	DEC
	JMP	EX
	DB	'INC, DEC, EX'	; quoted text keeps its words
IX	DW	0
	DS	64
	END
