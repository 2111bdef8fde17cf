* Star comments become semicolon comments.
*EJECT
Y::	EQU	6
ZZ::	SET	7
W::EQU 1
V:	DEFL	2
U	EQU	3
ZZ:	SET	ZZ+1
START::	MVI	A,Y+W+V+U+ZZ
	END
