; Upper case with the appended comment layout.
loop:	mov	a,m		;  	 get
	mvi b,'x' ; keep x
	lxi h,table
	dcx
	push psw
	jnz loop
	ret	;
