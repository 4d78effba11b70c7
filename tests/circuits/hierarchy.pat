* Directives of the hierarchy circuit
.TRAN 1N 1U
.PRINT TRAN V(OUT)
