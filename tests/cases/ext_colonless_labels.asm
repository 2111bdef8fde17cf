; Labels without colons, as Digital Research and Intel assemblers write them.
START	JMP	INIT
INIT0	LXI	H,0
INIT	MVI	A,5	; a label, then the instruction
LOOP
	DCR	A
	JNZ	LOOP
; A word in column 1 that is a mnemonic or directive: a label before a mnemonic,
; the instruction itself before operands.
IFF	RST	3
PAGE	MOV	A,B
NAME	EQU	7
NOP
ORG	200H
RET
	END
