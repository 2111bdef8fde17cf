; Extended syntax writes the register and instruction names in the values of a
; directive as numbers also where no blank follows the directive word.
	DB'x',B
MSG:	DB(RET)
	DW-H
	DB'x',1
