; Directives behind names are directives: copied, no error entry. SET is a Z80
; instruction, so it becomes DEFL.
COUNT	EQU	10
count2 equ 11
FLAG	SET	1
flag2 set FLAG+1
X = 5
MSG:	DB	'Hello',0
TABLE	DW	MSG,COUNT
BUF:	DS	16
TEXT	DEFB	"ok"
	.PHASE	100H
ENTRY::	LXI	SP,BUF
GLOBAL::
	.DEPHASE
DATA:	MVI	A,1
	END
