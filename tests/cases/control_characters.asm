; Only TABs and spaces stand before the code of an instruction line: in a line that
; begins with another control character, that character starts the opcode, which no
; row translates.
MVI A,1
 JMP START
		MOV A,B
START:	MVI	A,2
; Blank, comment and directive lines are told apart as before.

; a comment
DB 1
