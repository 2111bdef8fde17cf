;   MATH16 - 16-bit arithmetic routines for the 8080
;
;   MUL16   HL = DE * BC (low 16 bits)
;   DIV16   HL = HL / DE, DE = remainder; carry set on division by 0
;   NEG16   HL = -HL
;   PRDEC   print HL as an unsigned decimal number
;   GETDEC  read an unsigned decimal number at (DE) into HL
;   SQRT16  A = integer square root of HL

BDOS    EQU     5
COUT    EQU     2

        ORG     100H

; A small self test: 1234 * 56, then divided by 56 again.

TEST:   LXI     D,1234
        LXI     B,56
        CALL    MUL16           ; HL = 69104 mod 65536 = 3568
        CALL    PRDEC
        CALL    SPACE
        LXI     D,56
        CALL    DIV16           ; HL = 63, DE = 40
        CALL    PRDEC
        CALL    SPACE
        LXI     D,NUMTXT
        CALL    GETDEC
        CALL    SQRT16          ; sqrt(10000) = 100
        MOV     L,A
        MVI     H,0
        CALL    PRDEC
        RET

; MUL16: shift and add, one bit of BC at a time.

MUL16:  LXI     H,0
        MVI     A,16
MUL1:   DAD     H               ; product * 2
        XCHG
        DAD     H               ; multiplicand * 2, top bit to carry
        XCHG
        JNC     MUL2
        DAD     B               ; add the multiplier
MUL2:   DCR     A
        JNZ     MUL1
        RET

; DIV16: restoring division, 16 steps.

DIV16:  MOV     A,D
        ORA     E
        STC
        RZ                      ; divide by zero
        MOV     B,D             ; BC = divisor
        MOV     C,E
        LXI     D,0             ; DE = remainder
        MVI     A,16
DIV1:   PUSH    PSW
        DAD     H               ; shift dividend left...
        XCHG
        MOV     A,L             ; ...into the remainder
        RAL
        MOV     L,A
        MOV     A,H
        RAL
        MOV     H,A
        MOV     A,L             ; remainder - divisor
        SUB     C
        MOV     L,A
        MOV     A,H
        SBB     B
        MOV     H,A
        JNC     DIV2            ; fits: the quotient bit is 1
        DAD     B               ; restore
        XCHG
        JMP     DIV3
DIV2:   XCHG
        INX     H               ; set the quotient bit
DIV3:   POP     PSW
        DCR     A
        JNZ     DIV1
        ORA     A               ; carry clear: success
        RET

; NEG16: two's complement.

NEG16:  MOV     A,L
        CMA
        MOV     L,A
        MOV     A,H
        CMA
        MOV     H,A
        INX     H
        RET

; PRDEC: divide by ten until zero, digits go onto the stack.

PRDEC:  PUSH    H
        PUSH    D
        PUSH    B
        MVI     C,0             ; digits on the stack
PRD1:   LXI     D,10
        PUSH    B
        CALL    DIV16
        POP     B
        MOV     A,E
        ADI     '0'
        PUSH    PSW
        INR     C
        MOV     A,H
        ORA     L
        JNZ     PRD1
PRD2:   POP     PSW
        PUSH    B
        CALL    PUTC
        POP     B
        DCR     C
        JNZ     PRD2
        POP     B
        POP     D
        POP     H
        RET

; GETDEC: digits until the first non-digit.

GETDEC: LXI     H,0
GETD1:  LDAX    D
        SUI     '0'
        RC
        CPI     10
        RNC
        PUSH    D
        MOV     D,H             ; HL = HL * 10 + digit
        MOV     E,L
        DAD     H
        DAD     H
        DAD     D
        DAD     H
        MOV     E,A
        MVI     D,0
        DAD     D
        POP     D
        INX     D
        JMP     GETD1

; SQRT16: subtract the odd numbers 1, 3, 5, ... while possible.

SQRT16: LXI     D,1
        MVI     B,0
SQ1:    MOV     A,L
        SUB     E
        MOV     L,A
        MOV     A,H
        SBB     D
        MOV     H,A
        JC      SQ2
        INR     B
        INX     D
        INX     D
        JMP     SQ1
SQ2:    MOV     A,B
        RET

SPACE:  MVI     A,' '
PUTC:   PUSH    H
        PUSH    D
        PUSH    B
        MOV     E,A
        MVI     C,COUT
        CALL    BDOS
        POP     B
        POP     D
        POP     H
        RET

NUMTXT: DB      '10000',0
        END     TEST
