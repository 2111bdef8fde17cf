; Operands that look like separators, labels that begin with directive words,
; grouping parentheses and loose blanks.
ENDLOOP:	JMP	ENDLOOP
RELOAD: LXI H,0
IFLAG:	MVI A,1
DBLADD:	DAD	D
COMMAND:	CALL	DSPLY
DSPLY:	RET
	MVI A,';'	; a semicolon
	MVI A,':'
	CPI ','		;and a comma
	MVI A,(0D9H)
	LXI B,(NEXT)+1
	LDA (NEXT)
	OUT (10H)
	MOV A, M
	MOV A ,B
	LXI H , 1234
 	jmp 	NEXT
NEXT:
LABEL::
MSG:	DB	'Hello, world',0
	fooz	bar ; unknown
X,Y:	MOV	A,B	; a comma before the mnemonic
X,Y: LXI H , 1
	BYTE EXT	X1	; one space makes the directive
	BYTE	EXT X1	; a TAB does not
	ENDIF
	END
