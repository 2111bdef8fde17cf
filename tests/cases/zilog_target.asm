; The same program for assemblers that take standard Zilog syntax.
	SBB	B
	SBB	M
	SBI	1
	SUB	C
	CMP	M
	ADD	A
