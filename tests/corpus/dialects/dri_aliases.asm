;	RECSEEK - walks a table of record lengths up to a file position, in the
;	style of Digital Research's sources: registers named for what they hold
;	(NAME EQU B, NAME SET A), labels without colons, "!" between statements
;
recl	equ	c ! rech equ b		;the record count in BC
posl	equ	e ! posh equ d		;the position in DE
ptr	equ	h			;the table pointer, HL
WREG	EQU	PSW			;6: PSW after PUSH, SP after LXI
acc	set	a
DEBUG	equ	1
	org	100h
start	lxi	WREG,stack
	lxi	ptr,table ! mvi rech,0 ! mvi recl,0
	lxi	posh,300h		;the position to reach
next	mov	acc,m ! inx ptr		;the next record length
	add	recl ! mov recl,acc
	mov	acc,rech ! aci 0 ! mov rech,acc
	mov	acc,posl ! sub recl
	mov	acc,posh ! sbb rech
	jnc	next			;until the position is passed
	push	rech ! push posh ! push ptr ! push WREG
	dad	posh ! xchg ! dcx posh
	ldax	posh ! stax rech ! inx rech
acc	set	acc-1			;followed in line order: now M
	mov	acc,a ! mov a,acc ! inr acc ! cmp acc
	mov	e,ptr+1 ! mov ptr,7	;an expression and a number
	mvi	a,posl ! cpi ptr	;where a value belongs: the numbers
	pop	WREG ! pop ptr ! pop posh ! pop rech
if	DEBUG			;column 1 holds statements too
lda	table
	endif
	ret
table	db	80h,80h,80h,40h,0
	ds	16
stack	end
