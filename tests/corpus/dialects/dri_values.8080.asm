; PATCHER as the 8080 assembler of the proof reads it: the numbers written out by
; hand, register numbers from the tables of the Digital Research and Intel manuals,
; opcodes from the 8080 opcode chart with the register fields zero.
BDOS	EQU	5
OPJMP	EQU	0C3H
OPRET	EQU	0C9H
REGNUM	EQU	4*8+5
	ORG	100H
START:	MVI	A,OPJMP
	STA	HOOK
	LXI	H,EXIT
	SHLD	HOOK+1
	MVI	A,40H+0*8+1
	STA	PATCH
	MVI	B,5
	MVI	C,7
PATCH:	NOP
	MOV	A,B
	CPI	1
	JNZ	SKIP
	MVI	A,0C9H
	STA	HOOK
SKIP:	MVI	E,6
	MVI	D,6+6
	LXI	H,1*256+6
	ADI	7
	ANI	9+0F0H
	RST	0
	CALL	HOOK
	JMP	0
HOOK:	DS	3
EXIT:	RET
TABLE:	DB	0,0C9H,0CDH,0C3H,0,1,2,3,4,5,6,7
	DB	'RET',0
	DW	0C5H+100H,6
	END
