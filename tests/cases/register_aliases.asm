; Without extended syntax, a name an earlier line defines, or a number, where a
; register belongs is reported: 8080 assemblers take the register of its value.
UR	EQU	B
LR:	SET	C
	MOV	A,UR
	ADD	LR
	PUSH	UR
	LXI	UR,1234H
	MOV	A,7
	MVI	A,UR		; a value: translated
	MOV	A,REG		; a name no line defines is left alone
	END
