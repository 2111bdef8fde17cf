; Lines a row translates that verification cannot prove: an operand left out,
; which the 8080 has no encoding for.
	MVI	A,5		; proven
	DCX			; DCX B, DCX D, ...?
	PUSH
	CALL			; neither side encodes it
	RET
