*SELECT V1
{
<(V2=1)yes
œno
*SWITCH
<c
}
*IF V1<>3 @JMP a:b
*IF V1=1 !V2=V2+1
*LOOP V1<3
{
}
{
}
}
*SPR A,,B,30
*SET_SPR A,1,,3
*FLAGSET2 F,1,2,3
*SYNC 5,T,x,1,2
*SCROLL p,1,zz
*BG
:l
:L
>$1
>x
=
\
#D 1
*CV #D
