; FILL - fills a block of memory with one byte value.
;   HL = first address, BC = length, A = value
;   on return HL points behind the block, BC = 0

	CSEG
	PUBLIC	FILL

FILL:	MOV	D,A		; keep the value
FILL1:	MOV	A,B		; length zero?
	ORA	C
	RZ
	MOV	M,D
	INX	H
	DCX	B
	JMP	FILL1

; COMPARE - compares DE with HL: Z set when equal, C set when DE < HL
COMPARE:
	MOV	A,D
	CMP	H
	RNZ
	MOV	A,E
	CMP	L
	RET

	END
