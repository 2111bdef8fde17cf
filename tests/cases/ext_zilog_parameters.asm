; For Zilog assemblers, macro parameters named like Z80 registers or conditions are
; renamed inside their macros; outside them the registers keep their names.
STORE	MACRO	M,SP
	LXI	H,SP
	MVI	A,M
	ENDM
	STORE	5,1234H
	MOV	M,A
	LXI	SP,0
	END
