; RECSEEK as the 8080 assembler of the proof reads it: each named register written
; as the register its value names, one statement a line, labels with colons.
recl	equ	1
rech	equ	0
posl	equ	3
posh	equ	2
ptr	equ	4
WREG	EQU	6
DEBUG	equ	1
	org	100h
start:	lxi	sp,stack
	lxi	h,table
	mvi	b,0
	mvi	c,0
	lxi	d,300h
next:	mov	a,m
	inx	h
	add	c
	mov	c,a
	mov	a,b
	aci	0
	mov	b,a
	mov	a,e
	sub	c
	mov	a,d
	sbb	b
	jnc	next
	push	b
	push	d
	push	h
	push	psw
	dad	d
	xchg
	dcx	d
	ldax	d
	stax	b
	inx	b
	mov	m,a
	mov	a,m
	inr	m
	cmp	m
	mov	e,l
	mov	h,a
	mvi	a,posl
	cpi	ptr
	pop	psw
	pop	h
	pop	d
	pop	b
if	DEBUG
lda	table
	endif
	ret
table:	db	80h,80h,80h,40h,0
	ds	16
stack:	end
