* Reset here! EI
* Do not edit! Generated
	NOP
	MOV	A,B	; fine! DB is next
	TITLE	SET UP ROUTINES
INC	EQU	5
	TITLE	INC and EX routines
	SUBTTL	SET INC
	.PRINTX	/INC done/
	NAME	EX
	PAGE	60
	MVI	A,INC
	END
