; MENU - a table-driven command dispatcher, written the way Intel's ASM80 and
; many monitors write it: EQU tables, labelled data with and without colons,
; and jump tables of addresses.
CR	EQU	0DH
LF	EQU	0AH
ESC	EQU	1BH
NCMDS	EQU	5		; commands in the table
ENTLEN	EQU	3		; bytes per table entry: key and address
CONST	EQU	0		; console status port
CONDAT	EQU	1		; console data port
RDY	EQU	01H
	ORG	100H
BEGIN	LXI	SP,STKTOP
PROMPT	LXI	H,PMSG
	CALL	PRINT
	CALL	GETCH
	CPI	ESC
	JZ	BEGIN
	ANI	5FH		; to upper case
	MOV	C,A
	LXI	H,CMDTAB
	MVI	B,NCMDS
SEARCH	MOV	A,M
	CMP	C
	JZ	FOUND
	INX	H
	INX	H
	INX	H
	DCR	B
	JNZ	SEARCH
	LXI	H,WHAT
	CALL	PRINT
	JMP	PROMPT
FOUND	INX	H
	MOV	E,M
	INX	H
	MOV	D,M
	XCHG
	LXI	D,PROMPT	; the command returns to the prompt
	PUSH	D
	PCHL
; The commands.
DOHELP	LXI	H,HELP
	JMP	PRINT
DOFILL	LXI	H,BUFFER
	MVI	B,BUFLEN
	MVI	A,0E5H
FILL1:	MOV	M,A
	INX	H
	DCR	B
	JNZ	FILL1
	RET
DOSUM	LXI	H,BUFFER
	MVI	B,BUFLEN
	XRA	A
SUM1	ADD	M
	INX	H
	DCR	B
	JNZ	SUM1
	STA	CHECK
	RET
DOQUIT	JMP	0
DOVERS	LXI	H,VERSN
; Prints the text at HL up to a zero byte.
PRINT	MOV	A,M
	ORA	A
	RZ
	CALL	PUTCH
	INX	H
	JMP	PRINT
GETCH	IN	CONST
	ANI	RDY
	JZ	GETCH
	IN	CONDAT
	RET
PUTCH	PUSH	PSW
PUT1	IN	CONST
	ANI	RDY
	JZ	PUT1
	POP	PSW
	OUT	CONDAT
	RET
; The command table: a key and the routine's address.
CMDTAB	DB	'H'
	DW	DOHELP
	DB	'F'
	DW	DOFILL
	DB	'S'
	DW	DOSUM
	DB	'Q'
	DW	DOQUIT
	DB	'V'
	DW	DOVERS
PMSG:	DB	CR,LF,'> ',0
WHAT	DB	' ?',0
HELP:	DB	'H F S Q V',CR,LF,0
VERSN	DB	'MENU 1.0',0
CHECK	DS	1
BUFLEN	EQU	64
BUFFER:	DS	BUFLEN
	DS	32
STKTOP	EQU	$
	END
