********************************
** Asterisks in column 1: comments, as Digital Research writes them.
********************************
*EJECT
	MVI	A,2*3
	END
