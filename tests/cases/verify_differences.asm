; Each translated line is encoded on both sides. Three rows of this case's own
; destination listing (verify_differences.otl) are broken, as an edit may break
; them: MVI A,$ writes ld b,$, CPI writes sub, ORI writes and.
	MVI	A,5		; loads B instead
	CPI	'x'
LOOP:	ORI	1		; and 1, not or 1
	MOV	A,M
	LXI	H,(TABLE+1)*2
	LDA	(TABLE)
	RST	7
	OUT	0FEH
	SBB	M
	JMP	LOOP
