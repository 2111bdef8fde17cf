; Zilog assemblers read column 1 as a label: statements written there move off it.
LASM	EQU	1
IF LASM
call nout
ELSE
ORG 100H
ENDIF
nout	ret
done
	END
