; Labels and symbols named like words that Z80 assemblers reserve and 8080 ones leave
; free are renamed where they are labels or values; an instruction keeps its name.
DAA:	DAA
IN	DB	'N',240Q	; a label in column 1, as Heathkit writes them
OUT	EQU	0FEH
ADD	SET	2
NOP:
DEFB	DW	0
DEFW:	DS	2
DEFS	EQU	3
DEFM	EQU	4
DEFL	EQU	5
OR	EQU	6
XOR	EQU	7
AND	EQU	0FH
	IN	OUT		; the instruction and the symbol
	OUT	OUT
	ADD	B
	ADI	ADD
	LXI	H,DAA
	JMP	NOP
	DW	DEFB,DEFW,DEFS+DEFM+DEFL
	MVI	A,OR AND XOR	; between two terms AND is the operator
	ANI	AND
	LHLD	IN
	LXI	B,NOT DAA AND (HIGH OUT)
	NOP
ADD1	EQU	ADD+1		; the first free name is ADD2
	END
