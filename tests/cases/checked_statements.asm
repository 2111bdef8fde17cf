; "!" between statements is found wherever it stands, also behind a "!" that
; starts no statement.
	MOV	A,B ! FOO ! NOP
	LXI	H,'!!' ! FOO ! RET	; quoted ones first
	DB	1 ! FOO ! NOP
	JMP	FOO ! BAR	; no statement follows
L!1:	MOV	A,B ! NOP	; a "!" in the label part, one after it
; A value directive written without a blank after its word is read as the
; directive with its operands, as M80-style assemblers read it.
	DB'x',B
	DB(RET)
	DW-H
	DB'x',1
