; Directives of other assemblers pass through: AS and TASM words (directives after
; blanks, names in column 1), TASM's # lines, and the $ control lines of ASM80 and
; MAC in column 1, which Zilog assemblers read as comments.
$MOD85
$NOLIST NOGEN
$-MACRO
$PAGEWIDTH(80) ! a control line is whole
$TITLE('A PROGRAM')
	cpu	8080
	error	"missing parameter"
	message	'two, three!'
	if	DEBUG
	warning	"debug build"
	endif
	.org	100h
	.db	1,2
	.text	"ab;c"
EX	EQU	2
#define	VER	EX	; a symbol renamed everywhere, here too
#ifdef	VER
#endif
SAVE	PUSH	H
ERROR	DB	1
CASE:	POP	H
	RET
