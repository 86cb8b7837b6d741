$begin 'SolutionFile'
$begin 'Keys'
