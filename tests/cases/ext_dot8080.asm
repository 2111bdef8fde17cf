; MACRO-80's .8080 becomes .Z80.
	.8080
	MOV	A,B
	.z80
	END
