; A control character after an operand, a form feed here, is trimmed off the
; translated line, but the 8080 side reads it into the value: such a statement is
; verified as written each time, not as the same statement without it.
	CALL	NOUT
	CALL	NOUT
	CALL	NOUT	; and before a comment
	MVI	A,5
	MVI	A,5
NOUT:	RET
