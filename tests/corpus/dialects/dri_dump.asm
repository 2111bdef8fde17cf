;	HEXDUMP - types a file as hexadecimal bytes under CP/M
;	written in the style of Digital Research's ASM: labels in column 1
;	without colons, and "!" between statements on one line
;
BDOS	EQU	5		;entry to the operating system
DFCB	EQU	5CH		;default file control block
BUFF	EQU	80H		;default record buffer
CONOUT	EQU	2		;console output function
OPENF	EQU	15		;open file function
READF	EQU	20		;read record function
CR	EQU	0DH ! LF EQU 0AH
;
	ORG	100H
START	LXI	H,0 ! DAD SP ! SHLD OLDSP	;keep the caller's stack
	LXI	SP,STACK
	MVI	C,OPENF ! LXI D,DFCB ! CALL BDOS
	INR	A ! JZ NOFILE		;255 means no such file
	XRA	A ! STA DFCB+32		;start at record 0
	LXI	H,0 ! SHLD ADDR
NEXTREC	MVI	C,READF ! LXI D,DFCB ! CALL BDOS
	ORA	A ! JNZ DONE		;end of file
	LXI	H,BUFF ! MVI B,128
NEXTBYT	MOV	A,L ! ANI 0FH ! CNZ SPACE	;a new line every 16 bytes
	MOV	A,L ! ANI 0FH ! JNZ SAMELN
	PUSH	H ! PUSH B
	CALL	CRLF
	LHLD	ADDR ! MOV A,H ! CALL HEXOUT ! MOV A,L ! CALL HEXOUT
	MVI	A,':' ! CALL PUTC
	POP	B ! POP H
SAMELN	MOV	A,M ! CALL HEXOUT
	PUSH	H ! LHLD ADDR ! INX H ! SHLD ADDR ! POP H
	INX	H ! DCR B ! JNZ NEXTBYT
	JMP	NEXTREC
;
NOFILE	LXI	D,NOMSG ! MVI C,9 ! CALL BDOS
DONE	CALL	CRLF
	LHLD	OLDSP ! SPHL ! RET	;back to the CCP
;
;	subroutines
HEXOUT	PUSH	PSW ! RRC ! RRC ! RRC ! RRC
	CALL	NIBBLE
	POP	PSW
NIBBLE	ANI	0FH ! ADI 90H ! DAA ! ACI 40H ! DAA	;the classic conversion
	JMP	PUTC
SPACE	MVI	A,' '	;one blank ! JMP PUTC
CRLF	MVI	A,CR ! CALL PUTC ! MVI A,LF
PUTC	PUSH	H ! PUSH D ! PUSH B
	MOV	E,A ! MVI C,CONOUT ! CALL BDOS
	POP	B ! POP D ! POP H ! RET
;
NOMSG	DB	'NO FILE!$'
OLDSP	DS	2
ADDR	DW	0
	DS	32
STACK
	END	START
