; SORTLIB - sorting and searching a table of 16-bit words.
;
;  Sort:   insertion sort of COUNT words at TABLE, ascending.
;  Find:   binary search for the word in DE; on return carry is clear
;          and HL points at the entry when found, carry set when not.
;  Written in the "one blank" style: mnemonic, one space, operands.

Count   Equ 8

        Org 100H

Main:   Call Sort
        Lxi D,1000
        Call Find
        Rc                      ; not there
        Mov A,M                 ; A = low byte of the entry found
        Ret

; Insertion sort. I runs from the second entry to the last; the entry
; at I is moved down while the one below it is greater.

Sort:   Lxi H,Table+2           ; HL -> entry I
        Mvi B,Count-1
Sort1:  Push H
        Push B
        Mov E,M                 ; DE = key
        Inx H
        Mov D,M
        Dcx H
Sort2:  Push H
        Lxi B,Table
        Mov A,L                 ; at the first entry?
        Cmp C
        Jnz Sort3
        Mov A,H
        Cmp B
        Jz Sort5
Sort3:  Dcx H                   ; HL -> entry below
        Mov B,M                 ; BC = that entry
        Dcx H
        Mov C,M
        Mov A,E                 ; key - entry: borrow when key is smaller
        Sub C
        Mov A,D
        Sbb B
        Jnc Sort5               ; key >= entry: place found
        Inx H                   ; move the entry up one place
        Inx H
        Mov M,C
        Inx H
        Mov M,B
        Pop H
        Dcx H
        Dcx H
        Jmp Sort2
Sort5:  Pop H                   ; HL -> place of the key
        Mov M,E
        Inx H
        Mov M,D
        Pop B
        Pop H
        Inx H
        Inx H
        Dcr B
        Jnz Sort1
        Ret

; Binary search in the sorted table. Low and high are word indexes.

Find:   Mvi B,0                 ; B = low
        Mvi C,Count-1           ; C = high
Find1:  Mov A,C
        Cmp B
        Rc                      ; low > high: not found (carry set)
        Mov A,B
        Add C
        Rar                     ; A = middle (carry was clear)
        Push PSW
        Mov L,A
        Mvi H,0
        Dad H
        Push D
        Lxi D,Table
        Dad D
        Pop D
        Mov A,E
        Sub M
        Inx H
        Mov A,D
        Sbb M
        Dcx H
        Jc Lower                ; key below the middle entry
        Mov A,E                 ; equal?
        Cmp M
        Jnz Upper
        Inx H
        Mov A,D
        Cmp M
        Dcx H
        Jnz Upper
        Pop PSW
        Ora A                   ; found: carry clear
        Ret
Lower:  Pop PSW
        Ora A
        Stc
        Rz                      ; middle was 0: nothing below it
        Dcr A
        Mov C,A
        Jmp Find1
Upper:  Pop PSW
        Inr A
        Mov B,A
        Jmp Find1

Table:  Dw 4711, 1000, 65535, 0
        Dw 300H, 4142H, 12, 999
        End Main
