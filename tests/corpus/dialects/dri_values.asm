;	PATCHER - self-modifying code in the style of Digital Research's and
;	Intel's assemblers, which give register and instruction names numbers:
;	B is 0 ... A is 7, SP and PSW 6, and an instruction its opcode (RET 0C9H).
BDOS	EQU	5
OPJMP	EQU	JMP		;the opcode of a jump, 0C3H
OPRET	EQU	RET
REGNUM	EQU	H*8+L		;register fields packed: 4*8+5
	ORG	100H
START	MVI	A,OPJMP ! STA HOOK	;turn the hook into a jump
	LXI	H,EXIT ! SHLD HOOK+1
	MVI	A,MOV+B*8+C	;build "MOV B,C" (41H) and plant it
	STA	PATCH
	MVI	B,5 ! MVI C,7
PATCH	NOP			;becomes MOV B,C
	MOV	A,B
	CPI	C		;compares with 1, the number of C
	JNZ	SKIP
	MVI	A,RET ! STA HOOK	;a return after all
SKIP	MVI	E,M		;6
	MVI	D,PSW+SP	;12
	LXI	H,LXI*256+MVI	;0106H
	ADI	A
	ANI	DAD+0F0H
	RST	B		;restart 0
	CALL	HOOK
	JMP	0
HOOK	DS	3
EXIT	RET
TABLE	DB	NOP,RET,CALL,JMP,B,C,D,E,H,L,M,A
	DB	'RET',0		;text stays text
	DW	PUSH+100H,SP
	END
