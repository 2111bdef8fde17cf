; Register and instruction names where a value belongs are numbers in Digital
; Research's and Intel's assemblers; the translation writes those numbers.
TXPOL	EQU	NOP		; patched into a jump later
SAVED	SET	RET
	MVI	H,RET
	mvi	a,ret		; the letter case of the name
	LXI	H,B*8+RET
	CPI	M
	IN	C
	RST	B
	DB	CALL,'CALL',JMP
	DW	LXI+100H
	ORG	$+PUSH
; A name the file defines means the file's symbol, also a label in front of data.
CMA:	NOP
	JMP	CMA
STC	DB	37H
	LXI	H,STC
; Parameters and macro calls are left alone.
LOADC	MACRO	C
	MVI	E,C
	ENDM
	LOADC	B
; An error: a reserved Z80 word the file does not define. A register or Z80
; instruction name it defines is renamed where it is a label or a value.
	JMP	PE
H	EQU	5
	LXI	B,H
IN	DB	'N'
	END
