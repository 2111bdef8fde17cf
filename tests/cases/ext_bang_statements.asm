; "!" separates statements; each goes on a line of its own.
START:	MOV	A,M ! ORA A ! JZ DONE	; test the byte
	INX	H ! DCX B
	MVI	A,'!' ! CPI '!'
	DB	'a!b' ! DB 1
DONE	MOV	A,B	; skip it ! INX D
	RET		; wow! what a loop
	END
