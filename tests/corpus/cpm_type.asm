; TYPEP - types a text file on the CP/M console, one screen at a time.
;
; Usage:  TYPEP filename.ext
; The CCP has already put the file name into the default FCB at 005CH.
; After 23 lines the program waits for a key: space shows the next
; screen, RETURN one more line, and ^C ends the program.

bdos	equ	5
tfcb	equ	5CH		; default file control block
tbuff	equ	80H		; default record buffer

f_open	equ	15
f_read	equ	20
c_out	equ	2
c_in	equ	1
c_str	equ	9

lines	equ	23		; lines per screen
ctrlc	equ	3
ctrlz	equ	1AH
cr	equ	13
lf	equ	10

	org	100H

begin:	lxi	sp,stack
	lda	tfcb+1		; was a name given?
	cpi	' '
	jz	usage
	xra	a
	sta	tfcb+32		; start at record 0
	lxi	d,tfcb
	mvi	c,f_open
	call	bdos
	inr	a		; 0FFH means not found
	jz	nofile
	mvi	a,lines
	sta	count

; Read the next record; each holds 128 characters.

next:	lxi	d,tfcb
	mvi	c,f_read
	call	bdos
	ora	a
	jnz	done		; end of file
	lxi	h,tbuff
	mvi	b,128

char:	mov	a,m
	cpi	ctrlz		; ^Z marks the end of text
	jz	done
	push	h
	push	b
	call	putc
	pop	b
	pop	h
	inx	h
	dcr	b
	jnz	char
	jmp	next

; putc: print A; count the lines and pause when the screen is full.

putc:	push	psw
	mov	e,a
	mvi	c,c_out
	call	bdos
	pop	psw
	cpi	lf
	rnz
	lda	count
	dcr	a
	sta	count
	rnz
	call	pause
	ret

pause:	lxi	d,more
	mvi	c,c_str
	call	bdos
	mvi	c,c_in
	call	bdos
	cpi	ctrlc
	jz	0		; ^C: back to CP/M
	mvi	b,1		; RETURN: one more line
	cpi	cr
	jz	pause1
	mvi	b,lines		; anything else: a screen
pause1:	mov	a,b
	sta	count
	lxi	d,wipe
	mvi	c,c_str
	jmp	bdos

usage:	lxi	d,use
	jmp	say
nofile:	lxi	d,nomsg
say:	mvi	c,c_str
	call	bdos
done:	jmp	0

more:	db	'[more]$'
wipe:	db	cr,'      ',cr,'$'
use:	db	'usage: TYPEP filename.ext',cr,lf,'$'
nomsg:	db	'no such file',cr,lf,'$'
count:	ds	1
	ds	32
stack:
	end	begin
