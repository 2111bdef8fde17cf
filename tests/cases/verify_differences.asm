; Each translated line is encoded on both sides; these differ.
	MVI	A,B		; B is a symbol (0) in 8080 source, a register in Z80
	CPI	B
LOOP:	ORI	M		; M is 6 here: or 6, not or (hl)
	MOV	A,M
	LXI	H,(TABLE+1)*2
	LDA	(TABLE)
	RST	7
	OUT	0FEH
	SBB	M
	JMP	LOOP
