;	MINIMON - a small machine-code monitor for CP/M 2.2
;
;	Runs as a transient program at 0100H and talks to the
;	console through the BDOS. Every command is one letter,
;	followed by hexadecimal numbers separated by blanks or
;	commas. ESC stops a long listing; X returns to CP/M.
;
;	D addr [end]		dump memory in hex and ASCII
;	E addr			enter bytes, one per prompt
;	F start end byte	fill a block with one byte
;	M start end dest	move a block, overlap allowed
;	S start end byte	search a block for a byte
;	K start end		16-bit sum of a block
;	G addr			call a program at addr
;	I port			read an input port
;	O port byte		write an output port
;	H			show the command summary
;	X			exit to CP/M


; ---------------------------------------------------------------
; System interface

BDOS	EQU	0005H		; BDOS entry point

CONOUT	EQU	2		; write a console character
DIRIO	EQU	6		; direct console I/O
PRINT	EQU	9		; print a string up to '$'

; Characters

CR	EQU	0DH
LF	EQU	0AH
BS	EQU	08H
ESC	EQU	1BH
DEL	EQU	7FH
SPACE	EQU	' '
COMMA	EQU	','

; Sizes

BUFLEN	EQU	64		; longest command line
STKLEN	EQU	64		; stack depth in bytes
PERLINE	EQU	16		; bytes per dump line

	ORG	0100H


; ---------------------------------------------------------------
; Start: keep the CCP's stack, set our own, greet the user.

START:	LXI	H,0
	DAD	SP		; HL = stack of the CCP
	SHLD	OLDSP		; keep it for X

	LXI	SP,STACK	; our own stack
	LXI	H,BANNER	; say hello
	CALL	PRMSG		; and show the banner

; The command loop: prompt, read a line, run the command.

	; Each command ends with a RET to MAIN (pushed below), or
	; jumps to MAIN itself after an error message.
MAIN:	LXI	SP,STACK	; every command starts clean
	CALL	CRLF		; newline first
	MVI	A,'>'		; the prompt
	CALL	PUTCH

	CALL	GETLIN		; read the command
	LXI	H,LINBUF	; look at its start
	CALL	SKIPBL		; A = first non-blank
	ORA	A		; nothing typed?
	JZ	MAIN		; empty line: prompt again

	CALL	UPCASE		; d and D alike
	INX	H		; past the letter
	SHLD	LINPTR		; rest of the line
	MOV	C,A		; C = the command letter

; Look the letter up in the command table.

	LXI	H,CMDTAB	; HL -> first entry

	; Entries are three bytes: the letter, then the address.
FIND:	MOV	A,M
	ORA	A		; end of the table?
	JZ	BADCMD		; yes: no such command
	CMP	C		; the letter we want?
	INX	H		; skip the letter
	JZ	FOUND		; yes: take its address
	INX	H
	INX	H
	JMP	FIND		; try the next entry

FOUND:	MOV	E,M		; fetch the handler address
	INX	H
	MOV	D,M		; DE = handler

	XCHG			; HL = handler
	LXI	D,MAIN		; handlers return to MAIN
	PUSH	D		; as the return address
	PCHL			; jump to the handler

BADCMD:	LXI	H,WHAT		; complain
	CALL	PRMSG
	JMP	MAIN		; and prompt again


; ---------------------------------------------------------------
; D addr [end] - dump memory, 16 bytes per line.
; Without an end address one line is shown.

DUMP:	CALL	GETADR		; HL = start
	PUSH	H
	LXI	D,PERLINE-1	; one line of bytes
	DAD	D		; default end: one line
	XCHG			; DE = start + 15
	POP	H
	CALL	OPTADR		; DE = end, if given

	; One line: the address, 16 bytes in hex, the same in text.
DUMP1:	CALL	CRLF
	CALL	PRHEX4		; address at the left
	MVI	A,':'		; then a colon
	CALL	PUTCH		; 0100: and so on
	PUSH	H		; keep the line start
	MVI	B,PERLINE	; bytes to show

DUMP2:	CALL	PRSPC		; a space, then
	MOV	A,M		; next byte
	CALL	PRHEX2		; as two hex digits
	INX	H
	DCR	B		; one byte fewer to go
	JNZ	DUMP2		; until the line is full

	CALL	PRSPC		; a gap before the text
	POP	H		; back to the line start
	MVI	B,PERLINE	; the same bytes again

	; The text part stops exactly at the end address.
DUMP3:	MOV	A,M
	CPI	SPACE		; below a blank?
	JC	DUMP4		; control codes show as '.'
	CPI	DEL		; DEL and above too
	JC	DUMP5		; printable: show it
DUMP4:	MVI	A,'.'
DUMP5:	CALL	PUTCH
	CALL	ATEND		; past the end address?
	RZ			; yes: the dump is done
	INX	H
	DCR	B
	JNZ	DUMP3

	CALL	CHKESC		; ESC stops the listing
	JMP	DUMP1		; on to the next line


; ---------------------------------------------------------------
; E addr - enter bytes. Each prompt shows the address and the
;	byte there; a new value replaces it, an empty answer keeps
;	it, and a '.' ends the command.

ENTER:	CALL	GETADR		; HL = first address

	; Show the address and the byte that is there now.
ENTER1:	CALL	CRLF
	CALL	PRHEX4		; the address
	CALL	PRSPC
	MOV	A,M
	CALL	PRHEX2		; the byte there now
	MVI	A,'-'		; ask for a value
	CALL	PUTCH

	PUSH	H		; GETLIN uses HL
	CALL	GETLIN		; read the answer
	LXI	H,LINBUF
	SHLD	LINPTR		; parse from its start
	CALL	NXTPAR		; A = first character
	POP	H		; HL = address again
	JZ	ENTER2		; empty: keep the byte
	CPI	'.'
	RZ			; '.' ends the entry

	PUSH	H
	CALL	GETNUM		; HL = new value
	MOV	A,L
	POP	H
	MOV	M,A		; store the new byte

ENTER2:	INX	H
	JMP	ENTER1		; and on to the next


; ---------------------------------------------------------------
; F start end byte - fill a block.

FILL:	CALL	GET3		; HL, DE, C = byte

	; The end address is filled too.
FILL1:	MOV	M,C
	CALL	ATEND		; last address done?
	RZ			; yes: all filled
	INX	H
	JMP	FILL1		; fill the next byte


; ---------------------------------------------------------------
; M start end dest - move a block. When the destination lies
;	inside the source the bytes are moved from the top down.

MOVE:	CALL	GET3W		; HL start, DE end, BC dest
	PUSH	H		; keep the start
	MOV	A,E		; DE = length - 1
	SUB	L		; low bytes
	MOV	E,A
	MOV	A,D
	SBB	H		; high bytes, borrow
	MOV	D,A
	POP	H		; HL = start again

	MOV	A,C		; dest below start?
	SUB	L
	MOV	A,B		; high bytes
	SBB	H
	JC	MOVEUP		; yes: copy upwards

	PUSH	D		; no: keep length - 1
	DAD	D		; HL = source top
	XCHG
	DAD	B		; HL = destination top
	MOV	B,H
	MOV	C,L
	XCHG			; HL = source top
	POP	D
	INX	D		; DE = count

	; HL = source, BC = destination, both moving down.
MOVDN:	MOV	A,M
	STAX	B		; copy one byte
	DCX	H		; both pointers down
	DCX	B
	DCX	D		; count it
	MOV	A,D
	ORA	E		; all done?
	JNZ	MOVDN
	RET			; block moved

	; HL = source, BC = destination, both moving up.
MOVEUP:	INX	D		; DE = count

MOVUP1:	MOV	A,M
	STAX	B		; copy one byte
	INX	H		; both pointers up
	INX	B
	DCX	D		; count it
	MOV	A,D
	ORA	E		; all done?
	JNZ	MOVUP1
	RET			; block moved


; ---------------------------------------------------------------
; S start end byte - show every address holding the byte.

SEARCH:	CALL	GET3		; HL, DE, C = byte

SRCH1:	MOV	A,M
	CMP	C		; the byte we look for?
	JNZ	SRCH2		; no: go on
	CALL	CRLF
	CALL	PRHEX4		; show where it is
	CALL	CHKESC		; ESC stops the search

SRCH2:	CALL	ATEND
	RZ			; end of the block
	INX	H
	JMP	SRCH1		; look at the next byte


; ---------------------------------------------------------------
; K start end - add up a block, 16 bits, carries dropped.

CHKSUM:	CALL	GETADR		; HL = start
	CALL	NEEDDE		; DE = end
	LXI	B,0		; BC = sum

	; BC collects the sum; a carry out of B is lost.
CHK1:	MOV	A,M
	ADD	C		; add the byte
	MOV	C,A
	MVI	A,0		; MVI keeps the carry
	ADC	B		; and the carry
	MOV	B,A

	CALL	ATEND
	JZ	CHK2		; end reached
	INX	H
	JMP	CHK1		; add the next byte

CHK2:	CALL	CRLF
	MOV	H,B		; show the sum
	MOV	L,C
	JMP	PRHEX4		; print it and return


; ---------------------------------------------------------------
; G addr - call a program; a RET brings it back here.

GO:	CALL	GETADR		; HL = where to go
	PCHL			; MAIN is on the stack


; ---------------------------------------------------------------
; I port - read a port. The IN instruction takes its port
;	from the code, so the monitor builds IN port / RET in RAM.

	; IOCODE holds: IN port / RET, three bytes.
INPORT:	CALL	GETADR		; L = port number
	MVI	A,0DBH		; IN opcode
	STA	IOCODE		; first byte: IN
	MOV	A,L
	STA	IOCODE+1	; the port
	MVI	A,0C9H		; RET opcode
	STA	IOCODE+2

	CALL	IOCODE		; A = the byte read
	PUSH	PSW		; keep it over CRLF
	CALL	CRLF
	POP	PSW
	JMP	PRHEX2		; show it

; O port byte - write a port, the same way with OUT.

OUTPRT:	CALL	GETADR		; HL = port
	CALL	NEEDDE		; E = the byte to write
	MVI	A,0D3H		; OUT opcode
	STA	IOCODE		; first byte: OUT
	MOV	A,L
	STA	IOCODE+1	; the port
	MVI	A,0C9H		; RET opcode
	STA	IOCODE+2

	MOV	A,E		; A = the byte
	JMP	IOCODE		; write it


; ---------------------------------------------------------------
; H - command summary.

HELP:	LXI	H,HLPMSG	; the summary text
	JMP	PRMSG		; print it and return

; X - back to CP/M. The CCP is still in memory unless a
;	program overwrote it, so return to it by its own stack.

EXIT:	LHLD	OLDSP		; the stack of the CCP
	SPHL			; switch to it
	RET			; back into the CCP


; ===============================================================
; Parameter helpers

; GETADR: HL = next number; at least one is required.

GETADR:	CALL	NXTPAR
	JZ	NOPAR		; nothing there
	JMP	GETNUM		; HL = the number

; OPTADR: DE = next number if there is one, else unchanged.

OPTADR:	CALL	NXTPAR
	RZ			; none: keep DE
	PUSH	H
	CALL	GETNUM
	XCHG			; DE = the number
	POP	H
	RET			; HL unchanged

; NEEDDE: DE = next number, which is required.

NEEDDE:	CALL	NXTPAR
	JZ	NOPAR		; nothing there
	PUSH	H
	CALL	GETNUM
	XCHG			; DE = the number
	POP	H
	RET			; HL unchanged

; GET3: HL = start, DE = end, C = byte.

GET3:	CALL	GETADR
	CALL	NEEDDE

	PUSH	H
	CALL	NXTPAR
	JZ	NOPAR
	CALL	GETNUM		; HL = the byte value
	MOV	C,L		; C = the byte
	POP	H
	JMP	CHKRNG		; check the range

; GET3W: HL = start, DE = end, BC = third number.

GET3W:	CALL	GETADR
	CALL	NEEDDE

	PUSH	H
	CALL	NXTPAR
	JZ	NOPAR
	CALL	GETNUM		; HL = third number
	MOV	B,H		; BC = third number
	MOV	C,L
	POP	H

; CHKRNG: the end must not lie below the start.

	; DE - HL: a borrow says the end lies below start
CHKRNG:	MOV	A,E
	SUB	L
	MOV	A,D
	SBB	H
	RNC			; end >= start: fine

	LXI	H,RNGMSG	; complain about it
	CALL	PRMSG
	JMP	MAIN		; and give up

NOPAR:	LXI	H,PARMSG	; a number is missing
	CALL	PRMSG		; say what is wrong
	JMP	MAIN		; and give up

; NXTPAR: skip blanks and commas in the command line.
; Returns Z when the line has ended.

NXTPAR:	PUSH	H
	LHLD	LINPTR		; where parsing is

	; LINPTR always points into LINBUF.
NXT1:	MOV	A,M
	CPI	SPACE		; a blank
	JZ	NXT2
	CPI	COMMA		; or a comma
	JNZ	NXT3

NXT2:	INX	H
	JMP	NXT1		; skip it

NXT3:	SHLD	LINPTR
	POP	H
	ORA	A		; Z at the end of line
	RET			; A = the character

; GETNUM: read a hexadecimal number from the command line
;	into HL. Stops at the first character that is no hex
;	digit; a number without digits is an error.

GETNUM:	PUSH	D
	PUSH	B
	LXI	H,0		; the value so far
	MVI	B,0		; digits seen
	XCHG
	LHLD	LINPTR		; via HL, as 8080 must
	XCHG			; DE = line pointer

	; Each hex digit shifts the value four bits left.
GETN1:	LDAX	D
	CALL	UPCASE		; a-f count as A-F
	CALL	HEXVAL		; A = its value
	JC	GETN2		; not a digit: done
	DAD	H		; HL = HL * 16
	DAD	H
	DAD	H
	DAD	H
	ORA	L		; add the new digit
	MOV	L,A
	INR	B		; count it
	INX	D		; next character
	JMP	GETN1

	; DE points at the first character that is no digit.
GETN2:	XCHG			; HL = line pointer
	SHLD	LINPTR		; where parsing stopped
	XCHG
	MOV	A,B		; were there digits?
	ORA	A
	POP	B
	POP	D
	RNZ			; digits seen: done
	LXI	H,NUMMSG	; no digits at all
	CALL	PRMSG
	JMP	MAIN		; and give up

; HEXVAL: A = value of the hex digit in A; carry if none.

	; Callers have already turned a-f into A-F.
HEXVAL:	SUI	'0'
	RC			; below 0
	CPI	10		; 0 to 9?
	CMC
	RNC			; 0 to 9

	SUI	'A'-'0'
	RC
	ADI	10		; A to F is 10 to 15
	CPI	16		; at most F?
	CMC
	RET			; carry: not hex


; ===============================================================
; Console input

; GETLIN: read a line into LINBUF, ended by a zero byte.
; BS and DEL rub out, CR ends the line, ESC starts over.

GETLIN:	LXI	H,LINBUF
	MVI	B,0		; characters in the buffer

GETL1:	CALL	GETCH
	CPI	CR
	JZ	GETL4		; CR ends the line
	CPI	ESC
	JZ	GETL5		; ESC starts over
	CPI	BS
	JZ	GETL2
	CPI	DEL
	JZ	GETL2
	CPI	SPACE
	JC	GETL1		; other controls are ignored

	MOV	C,A
	MOV	A,B
	CPI	BUFLEN-1
	JNC	GETL1		; buffer full

	MOV	M,C		; keep the character
	INX	H
	INR	B
	MOV	A,C
	CALL	PUTCH		; echo
	JMP	GETL1

	; Rubbing out prints backspace, space, backspace.
GETL2:	MOV	A,B		; rub out, if anything is there
	ORA	A
	JZ	GETL1
	DCX	H
	DCR	B
	LXI	D,RUBOUT	; back, blank, back
	CALL	PRSTR
	JMP	GETL1

GETL4:	MVI	M,0		; end the line
	RET

GETL5:	LXI	D,ESCMSG
	CALL	PRSTR
	JMP	GETLIN		; read the line again

; GETCH: wait for a console character, without echo.

GETCH:	PUSH	H
	PUSH	D
	PUSH	B

	; Function 6 with E = FF returns a key or zero at once.
GETC1:	MVI	C,DIRIO
	MVI	E,0FFH		; ask for a character
	CALL	BDOS
	ORA	A
	JZ	GETC1		; none yet

	POP	B
	POP	D
	POP	H
	RET

; CHKESC: return at once, unless ESC was typed: then the
;	command ends and the monitor prompts again.

CHKESC:	PUSH	H
	PUSH	D
	PUSH	B

	MVI	C,DIRIO
	MVI	E,0FFH		; peek at the keyboard
	CALL	BDOS

	POP	B
	POP	D
	POP	H
	CPI	ESC
	RNZ
	JMP	MAIN		; abandon the command


; ===============================================================
; Console output

; PUTCH: print the character in A; all registers kept.

PUTCH:	PUSH	PSW
	PUSH	H
	PUSH	D
	PUSH	B

	MOV	E,A		; E = character
	MVI	C,CONOUT
	CALL	BDOS

	POP	B
	POP	D
	POP	H
	POP	PSW
	RET			; all registers kept

; PRMSG: print the text at HL up to a zero byte.

PRMSG:	MOV	A,M
	ORA	A
	RZ			; zero ends the text
	CALL	PUTCH
	INX	H
	JMP	PRMSG

; PRSTR: print the text at DE up to a '$' (BDOS style).

PRSTR:	PUSH	H
	PUSH	B

	MVI	C,PRINT		; BDOS prints to $
	CALL	BDOS

	POP	B
	POP	H
	RET

; CRLF and PRSPC: a new line, one space.

CRLF:	MVI	A,CR
	CALL	PUTCH

	MVI	A,LF
	JMP	PUTCH

PRSPC:	MVI	A,SPACE
	JMP	PUTCH

; PRHEX4: print HL as four hex digits.

PRHEX4:	MOV	A,H
	CALL	PRHEX2		; high byte first
	MOV	A,L

; PRHEX2: print A as two hex digits.

PRHEX2:	PUSH	PSW
	RRC			; high nibble down
	RRC
	RRC
	RRC

	CALL	PRNIB		; print it
	POP	PSW		; then the low nibble

	; A nibble 0-F becomes the character 0-9 or A-F.
PRNIB:	ANI	0FH
	ADI	90H		; the DAA trick: 0-9, A-F
	DAA
	ACI	40H
	DAA
	JMP	PUTCH


; ===============================================================
; Small helpers

; SKIPBL: A = first character at HL that is no blank; HL
;	points at it.

SKIPBL:	MOV	A,M
	CPI	SPACE
	RNZ			; found one
	INX	H
	JMP	SKIPBL

; UPCASE: letters a to z in A become A to Z.

UPCASE:	CPI	'a'
	RC
	CPI	'z'+1
	RNC
	ANI	5FH		; clear bit 5
	RET

; ATEND: Z when HL equals DE (the end address).

ATEND:	MOV	A,H
	CMP	D
	RNZ			; high bytes differ
	MOV	A,L
	CMP	E
	RET


; ===============================================================
; Command table: a letter, then the address of its handler.
; A zero byte ends the table.

CMDTAB:
	DB	'D'
	DW	DUMP
	DB	'E'
	DW	ENTER
	DB	'F'
	DW	FILL
	DB	'M'
	DW	MOVE
	DB	'S'
	DW	SEARCH
	DB	'K'
	DW	CHKSUM
	DB	'G'
	DW	GO
	DB	'I'
	DW	INPORT
	DB	'O'
	DW	OUTPRT
	DB	'H'
	DW	HELP
	DB	'X'
	DW	EXIT
	DB	0


; ===============================================================
; Messages

BANNER:	DB	CR,LF,'MINIMON 1.0 - type H for help',0

WHAT:	DB	' ?  unknown command',0
PARMSG:	DB	' ?  a number is missing',0
NUMMSG:	DB	' ?  not a hex number',0
RNGMSG:	DB	' ?  end lies below start',0
RUBOUT:	DB	BS,' ',BS,'$'
ESCMSG:	DB	' #',CR,LF,'>$'

HLPMSG:	DB	CR,LF,'Commands (numbers in hex):'
	DB	CR,LF,'  D addr [end]      dump memory'
	DB	CR,LF,'  E addr            enter bytes'
	DB	CR,LF,'  F start end byte  fill a block'
	DB	CR,LF,'  M start end dest  move a block'
	DB	CR,LF,'  S start end byte  search a block'
	DB	CR,LF,'  K start end       checksum of a block'
	DB	CR,LF,'  G addr            go (call) to addr'
	DB	CR,LF,'  I port            read a port'
	DB	CR,LF,'  O port byte       write a port'
	DB	CR,LF,'  H                 this summary'
	DB	CR,LF,'  X                 exit to CP/M',0


; ===============================================================
; Variables

	; Everything below is work space; it needs no start value.
OLDSP:	DW	0		; stack pointer of the CCP
LINPTR:	DW	0		; next character of the line
IOCODE:	DB	0,0,0		; IN or OUT port, then RET

LINBUF:	DS	BUFLEN		; the command line

	DS	STKLEN
STACK:				; the stack grows down from here

	END	START
