; Statements split at "!": an entry names the statement it is about, and the
; statements after the first stand where the operation of the first does.
	MVI	C,PE		; PE is reserved in Z80 assemblers
START:	MOV	A,M ! FOO X ! JZ DONE	; FOO is no instruction
		MOV	A,M ! INX H ! DCX	; an indented loop body
LOOP:	  MVI	B,0 ! LXI	B,PE ! DCR B
NEXT  MOV A,B ; a comment ! INX D
  RET ! NOP
DONE:	RET
	END
