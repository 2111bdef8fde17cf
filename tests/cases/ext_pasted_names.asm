; Names built by pasting macro parameters with "&" are names: SET becomes DEFL, EQU
; passes, and an opcode built so is reported, even where it begins with the name of
; its own macro. Two labels on one line are two labels, each on a line of its own.
FIELD	MACRO	DN,N
AL&DN	SET	N
X&DN	EQU	$
&DN&LEN:	DS	N
	ENDM
J	MACRO	C,TO
	J&C	TO
	JMP	TO
	ENDM
A1:B1:	MVI	A,1		; both labels
C1: D1::E1:	JMP	A1
	FIELD	Q,8
	J	Z,B1
	END
