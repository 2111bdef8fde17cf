; MOV M,M is no 8080 instruction: its encoding is HLT's. The row that translates
; MOV M,x must not make it a load from memory to memory.
	MOV	M,M
	mov	m, m
	MOV	M,A
	HLT
	END
