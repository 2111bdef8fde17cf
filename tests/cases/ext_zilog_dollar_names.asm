; Digital Research's assemblers ignore a "$" inside a name, which Zilog assemblers
; misread: every name is written without it, unless the name would become another
; word; quoted text, comments, numbers and the location counter keep theirs.
	ORG	100H
read$dir:	MVI	C,1	; read$dir stays in the comment
	CALL	readdir
	CALL	READ$DIR
sta$ret:	STA	last$a
	JMP	sta$ret
sthl$ret:	SHLD	lasthl
	JMP	sthlret
i$x:	JMP	$+3		; IX is a Z80 register: kept
last$a:	DB	'a$b'
lasthl:	DW	1111$0000B
tab$le:	DB	1		; two names, each defined: kept
table:	DB	2
	END
