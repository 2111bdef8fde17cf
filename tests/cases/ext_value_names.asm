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
; A name the file defines means the file's symbol.
CMA:	NOP
	JMP	CMA
; Parameters and macro calls are left alone.
LOADC	MACRO	C
	MVI	E,C
	ENDM
	LOADC	B
; Errors: a reserved Z80 word the file does not define, and a register name it
; defines.
	JMP	PE
H	EQU	5
	LXI	B,H
	END
