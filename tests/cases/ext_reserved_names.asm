; Symbols named like Z80 words are renamed everywhere but in quotes and comments.
INC	EQU	0DBH
INC1	EQU	1		; the first free name is INC2
EX:	IN	INC
JR	LXI	H,INC+INC1
	JMP	EX
IX	SET	2
	MVI	A,IX
	DB	'INC EX'	; INC and EX stay in the comment
Z	DW	JR
	END
