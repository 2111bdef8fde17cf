; Statements that one listing row translates, verified each: by the same key and
; operand as written, in other letter cases and with other blanks, and values that
; differ from statement to statement.
K3	EQU	10H
K4	EQU	20H
K5	EQU	30H
K6	EQU	40H
ADDRESS	EQU	1234H
	ORG	100H
L1:	MOV	A,C
	mov	a,c
	MOV	A,C
	Mov  A , C
	MOV	B,M
	MVI	A,K5
	MVI	A, K6		; a blank before the operand
	MVI	A,k5
	MVI	A,(K4)
	MVI	A,(K4)
	MVI	A,(K4)+1
	MVI	A,'0'
	MVI	A,';'
	MVI	A,K5 + 1
	LXI	SP , 38244
	LXI	SP,38245
	LXI	H,L1
	JMP	L1
	JMP	l1
	LDA	ADDRESS
	LDA	(ADDRESS)
	OUT	K3
	OUT	(K3)
	RST	1
	rst	1
	DAD	SP
	END
