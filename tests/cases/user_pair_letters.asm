; Rows of the case's own listings whose last letter stands for a register pair
	XYZ	SP		; the pair letter S stands for sp
	xyz	sp
L1:	XYB	B
	XYD	D
	XYH	H
	XYV	1234H
	XYQ	1
