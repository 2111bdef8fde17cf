	.8080
; Labels for Zilog assemblers: one colon each.
COUNT	EQU	3
START	MVI	A,COUNT
AGAIN::	DCR	A
NEXT:	JNZ	AGAIN
DONE
	SBB	B ! RET
MSG	DB	'hi'
