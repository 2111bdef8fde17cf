; Grüße — read as UTF-8, written in Windows-1252 € ∞

   
	
	MVI	A,'é'	; é stays é
	RET
	NOP