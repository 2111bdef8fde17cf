; With extended syntax the values of EQU, SET and the other directives are written
; for Zilog-syntax assemblers too: parentheses wherever they could group otherwise.
VALUE	EQU	1234H
UPPER	EQU	HIGH VALUE+1
LOWER:	SET	LOW VALUE SHR 4
	IF	NOT UPPER EQ 0 AND 1
	MVI	A,HIGH VALUE+1
	ENDIF
TABLE	DB	B,HIGH VALUE+1	; the register name as its number
	DW	TABLE+LOW VALUE
SAVE	MACRO	X
	MVI	A,HIGH X+1
	LXI	H,HIGH X&1+1	; not read, so reported
	ENDM
	SAVE	VALUE
	DB	TYPE VALUE	; reported
TYPE:	DW	TYPE	; a label named like an operator, alone in its value
	DW	 TYPE , LOW VALUE 
