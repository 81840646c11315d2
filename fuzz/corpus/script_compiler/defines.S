#A B#C
#B x#A
#C y
#AB z
t#A#AB#B#C
#
t##A‚#A
!V1=#C+1
