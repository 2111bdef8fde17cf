; Operators that assemblers of Zilog syntax group otherwise than 8080 ones: HIGH
; and LOW take all that follows them in pasmo. Each value is written so that it
; means to them what it means to 8080 assemblers; the comment says what that is
; (tests/proof assembles the translation and compares).
	ORG	100H
START:	MVI	A,HIGH 1234H+1	; reads MVI A,13H
	MVI	B,LOW 1234H+1	; reads MVI B,35H
	MVI	C,LOW 1234H SHR 4	; reads MVI C,03H
	MVI	D,HIGH 1234H*2	; reads MVI D,24H
	MVI	E,HIGH 1234H AND 0FH	; reads MVI E,02H
	MVI	H,HIGH 1234H OR 1	; reads MVI H,13H
	MVI	L,HIGH 1234H EQ 12H	; reads MVI L,0FFH
	ADI	LOW START+1	; reads ADI 01H
	CPI	HIGH (1234H+1)	; reads CPI 12H
	SUI	-HIGH 1234H	; reads SUI 0EEH
	ANI	NOT HIGH 1234H	; reads ANI 0EDH
	ORI	HIGH HIGH 1234H+1	; reads ORI 01H
	XRI	1- -1	; reads XRI 02H
	MVI	A,7 MOD -2	; reads MVI A,07H
	MVI	A,1+2*3	; reads MVI A,07H
	MVI	A,NOT 1 EQ 0	; reads MVI A,0FFH
	LXI	H,START+1 AND 0FH	; reads LXI H,0001H
	LXI	D,HIGH START SHL 8	; reads LXI D,0100H
	LXI	B,(HIGH 1234H)+1	; reads LXI B,0013H
	LDA	HIGH 1234H+1	; reads LDA 0013H
	STA	LOW 1234H+1	; reads STA 0035H
	OUT	LOW 1234H+1	; reads OUT 35H
	JMP	START+HIGH 1234H	; reads JMP 0112H
; The values of directives likewise.
	DS	LOW 1234H SHR 4	; reads DS 3
	DB	HIGH 1234H+1,LOW 1234H+1,'A'+1	; reads DB 13H,35H,42H
	DW	HIGH 1234H SHL 8,NOT 1 AND 3	; reads DW 1200H,0002H
; An operator that Zilog-syntax assemblers do not all read as 8080 ones: the line
; is kept and reported.
	MVI	A,TYPE START
	JMP	NUL START
	DB	TYPE START
